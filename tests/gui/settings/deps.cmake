# The Utilities window gets the shell's change-password dialog from its creator; the tests run the real one.
target_link_libraries(${exe} PRIVATE gui_shell)
