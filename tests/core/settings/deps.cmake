# The locked-keyring test drives a session bus of its own.
target_link_libraries(${exe} PRIVATE Qt6::DBus)
