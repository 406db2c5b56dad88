# The help tests read the medic.qch the build makes beside the program.
add_dependencies(${exe} medic_help)
