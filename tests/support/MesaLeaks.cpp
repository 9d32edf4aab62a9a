// Mesa's drivers and their LLVM compiler keep allocations until the process ends, in frames the
// leak checker cannot walk; a test program that draws with GL checks for leaks of its own objects
// through its own assertions (the GPU tables' counts) instead.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
