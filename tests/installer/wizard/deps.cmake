target_link_libraries(${exe} PRIVATE Qt6::Sql)
# tst_package installs from the package folder the build assembles.
add_dependencies(${exe} package_folder)
target_compile_definitions(${exe} PRIVATE VANTREL_PACKAGE_DIR="${CMAKE_BINARY_DIR}/package")
