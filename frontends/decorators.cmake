# The decorators that wrap any front-end: the keys read recorded, keys typed from a script. The
# web-unit build (tests/web/unit) includes this file too, for the helpers of the tests it runs.
add_library(osc_decorators STATIC "${CMAKE_CURRENT_LIST_DIR}/recording.cpp"
                                  "${CMAKE_CURRENT_LIST_DIR}/scripted_keys.cpp")
target_link_libraries(osc_decorators PUBLIC osc_display)
