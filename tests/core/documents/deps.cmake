# The command-line test runs the built medic.
add_dependencies(${exe} medic)
