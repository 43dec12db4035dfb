# make run   - install what is missing, build, start the tool
# make test  - install what is missing, build, run every test
# make bench - build in release mode and run the benchmark
# make check-windows - compile the Windows platform code with mingw-w64

BUILD_PACKAGES := cmake g++ make pkg-config libgtest-dev libuchardet-dev libicu-dev
TEST_PACKAGES := mariadb-server mariadb-client xvfb xauth xdotool zenity x11-apps
BENCH_PACKAGES := uchardet
# The folder dialog, where there is a graphical session to show it in.
RUN_PACKAGES := $(if $(DISPLAY)$(WAYLAND_DISPLAY),zenity,)

JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test bench build check-windows deps-build deps-test deps-bench deps-run

run: deps-run build
	./build/vornal

# The real exam tables some tests read in place; a clone alone has none.
REALDATA := $(or $(VORNAL_REALDATA),$(CURDIR)/../shared/realdata)

test: deps-test build
	@[ -d "$(REALDATA)" ] || echo "The tests on real exam data are skipped: no folder $(REALDATA) (VORNAL_REALDATA=/path points elsewhere)."
	cd build && ctest --output-on-failure

bench: deps-bench
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build build-release -j $(JOBS)
	./bench/run.sh build-release/vornal

build:
	cmake -S . -B build
	cmake --build build -j $(JOBS)

deps-run:
	@./tools/install_packages.sh $(BUILD_PACKAGES) $(RUN_PACKAGES)

deps-test:
	@./tools/install_packages.sh $(BUILD_PACKAGES) $(TEST_PACKAGES)

deps-bench:
	@./tools/install_packages.sh $(BUILD_PACKAGES) $(BENCH_PACKAGES)

check-windows:
	@./tools/install_packages.sh g++-mingw-w64-x86-64-posix
	./tools/check_windows.sh
