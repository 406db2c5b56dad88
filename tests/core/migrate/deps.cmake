#The imported program password is checked as the program checks it.
target_link_libraries(${exe} PRIVATE core_shell)
# The tool's own tests run the built vantrel-import.
add_dependencies(${exe} vantrel-import)
