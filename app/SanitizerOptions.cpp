// Mesa's drivers and their LLVM compiler keep allocations until the process ends; in sanitizer
// builds the leak checker passes over them, so a leak of the client's own still fails a run.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libLLVM\nleak:libgallium\nleak:libEGL_mesa\nleak:libglapi\nleak:swrast_dri\nleak:libdrm\n"
         "leak:libGLX_mesa\nleak:libSDL2\nleak:libX11\n";
}
