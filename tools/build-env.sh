# Sourced by tools/setup.sh, tools/fuzz.sh and tools/tsan.sh: the parallelism and the generator every
# build of the tree uses.
# JOBS: build and CTest parallelism, every core by default.
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
# Ninja for new build folders (deps.txt installs it): it starts a library's files without waiting for the
# libraries it links, and spends less time than make between compiles. A configured folder keeps its
# generator; CMAKE_GENERATOR chooses another for new folders.
if [[ -z "${CMAKE_GENERATOR:-}" ]] && command -v ninja >/dev/null; then export CMAKE_GENERATOR=Ninja; fi
