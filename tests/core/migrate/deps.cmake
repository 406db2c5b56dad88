#The imported program password is checked as the program checks it.
target_link_libraries(${exe} PRIVATE core_shell)
