# The streaming tests run the reminder letters too.
target_link_libraries(${exe} PRIVATE core_reminders)
