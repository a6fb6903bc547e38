# Programs and shared objects are linked by lld where the compiler can use
# it: it links a test program in a third of the time of the default linker,
# and the build links over a hundred of them. --warn-backrefs reports a
# library that only links because it comes before the one needing it, which
# the default linker refuses, so a missing link dependency still fails the
# build (warnings are errors there too).
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" ORVANE_HAVE_LLD)
if(ORVANE_HAVE_LLD)
  add_link_options(-fuse-ld=lld -Wl,--warn-backrefs)
  if(ORVANE_WERROR)
    add_link_options(-Wl,--fatal-warnings)
  endif()
endif()
