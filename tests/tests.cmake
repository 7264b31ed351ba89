# Every test, one line each: tests/NAME.cpp, then the libraries it links beyond the services' core
# (osc_display) and GoogleTest, and the built programs it starts: osciloscopio, AYUDA and
# osc_window_module give it OSC_BINARY, OSC_HELP_BINARY and OSC_WINDOW_MODULE_FILE. NODE marks the
# tests the web-unit build runs under node as well (tests/web/unit): those that start no process
# and need no SDL, libpng, libvterm or pseudo-terminal. tests/CMakeLists.txt and
# tests/web/unit/CMakeLists.txt each define osc_test() and include this file.
#
# The programs a test may start, each with the definition that names it to the test.
set(osc_test_programs osciloscopio OSC_BINARY AYUDA OSC_HELP_BINARY osc_window_module
                      OSC_WINDOW_MODULE_FILE)

# The test helpers (tests/support): osc_test_support the screen as ASCII art, files, the programs
# run; osc_test_headless the headless front-end with a key script; osc_test_session whole headless
# sessions; osc_test_pictures whole pictures compared.
osc_test(bad_environment_test osciloscopio AYUDA osc_png_reader osc_test_pictures osc_test_support)
osc_test(bad_input_test NODE osc_app osc_test_headless osc_test_pictures osc_test_support)
osc_test(child_process_test osc_process osc_test_support)
osc_test(cli_test osciloscopio osc_app osc_png_reader osc_test_pictures osc_test_session
         osc_test_support)
osc_test(command_test osc_headless osc_process osc_test_support)
osc_test(exit_notice_test NODE osciloscopio osc_app osc_test_headless)
osc_test(files_test osc_files osc_png_reader osc_test_support)
osc_test(front_panel_test NODE osc_app osc_test_pictures osc_test_session osc_test_support)
osc_test(graphics_test NODE osc_test_pictures osc_test_support)
osc_test(graticule_test NODE osc_app osc_test_pictures osc_test_session osc_test_support)
osc_test(help_test osciloscopio AYUDA osc_app osc_headless osc_help osc_test_support)
osc_test(key_buffer_test NODE)
osc_test(key_script_test NODE)
osc_test(main_loop_test NODE osc_app osc_test_headless osc_test_pictures osc_test_session
         osc_test_support)
osc_test(number_entry_test NODE osc_test_headless osc_test_support)
osc_test(number_format_test NODE osc_headless)
osc_test(options_test osc_cli_options)
osc_test(palette_test NODE)
osc_test(png_file_test osc_png_reader osc_web osc_help osc_test_pictures osc_test_session
         osc_test_support PNG::PNG ZLIB::ZLIB)
osc_test(program_end_test NODE osc_headless)
osc_test(pty_host_test AYUDA osc_pty osc_terminal osc_help)
osc_test(read_float_test NODE)
osc_test(readouts_test NODE osc_app)
osc_test(same_picture_test osc_png_reader osc_test_pictures)
osc_test(screen_test NODE)
osc_test(scripted_keys_test NODE osc_headless osc_decorators)
osc_test(setup_script_test osc_test_support)
osc_test(strings_test NODE)
osc_test(term_keys_test osc_terminal)
osc_test(term_kitty_test osc_terminal ZLIB::ZLIB)
osc_test(term_layout_test osc_terminal)
osc_test(term_picture_test osc_terminal)
osc_test(term_sixel_test osc_terminal osc_test_pictures osc_test_session osc_test_support PNG::PNG)
osc_test(term_words_test osc_terminal)
osc_test(terminal_session_test osciloscopio AYUDA osc_help osc_test_support)
osc_test(text_test NODE osc_headless osc_test_support)
osc_test(tick_clock_test)
osc_test(timing_test NODE osc_headless)
osc_test(title_banner_test NODE osc_app osc_test_support)
osc_test(trace_test NODE osc_app osc_test_pictures osc_test_session osc_test_support)
osc_test(turtle_test NODE osc_app osc_test_pictures osc_test_support)
osc_test(wait_test osc_wait)
osc_test(web_frontend_test NODE osc_app osc_web osc_help osc_test_session osc_test_support)
osc_test(web_help_screen_test AYUDA osc_web osc_help osc_pty)
osc_test(web_keys_test NODE osc_web)
osc_test(web_link_test NODE osc_web)
osc_test(web_practice_test NODE osc_app osc_web osc_test_session)
osc_test(window_frontend_test osc_window osc_window_parts osc_window_module osc_decorators
         osc_png_reader osc_test_pictures osc_test_support)
osc_test(window_keys_test osc_window_parts)
osc_test(window_layout_test osc_window_parts)
osc_test(window_module_test osciloscopio osc_window osc_window_module osc_test_support)
osc_test(window_xvfb_test osciloscopio AYUDA osc_png_reader osc_pty osc_test_pictures
         osc_test_support)
