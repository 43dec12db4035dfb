# make run   - install what is missing, build, start the tool
# make test  - install what is missing, build, run every test
# make bench - build in release mode and run the benchmark
# make check-windows - compile the Windows platform code with mingw-w64
# make windows - cross-compile vornal.exe and pack dist/vornal-windows-x64.zip
# make test-windows - the Windows build's tests under Wine, and vornal.exe end to end

BUILD_PACKAGES := cmake g++ make pkg-config libgtest-dev libuchardet-dev libicu-dev
TEST_PACKAGES := mariadb-server mariadb-client xvfb xauth xdotool zenity x11-apps dpkg-dev
BENCH_PACKAGES := uchardet
# The Windows build: the cross compiler, Debian's sources of ICU and uchardet
# (apt-get source), GoogleTest's sources, zip, and Wine to run the result.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix dpkg-dev googletest zip
# The console window's screenshot is read with netpbm and tesseract; Wine's
# own fonts draw the console (Wine only recommends them).
WINE_PACKAGES := wine wine64 fonts-wine netpbm tesseract-ocr tesseract-ocr-hun
# The folder dialog, where there is a graphical session to show it in.
RUN_PACKAGES := $(if $(DISPLAY)$(WAYLAND_DISPLAY),zenity,)

JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test bench build build-tool check-windows windows test-windows deps-build deps-test \
	deps-bench deps-run deps-windows deps-test-windows

run: deps-run build-tool
	./build/vornal

# The real exam tables some tests read in place; a clone alone has none.
REALDATA := $(or $(VORNAL_REALDATA),$(CURDIR)/../shared/realdata)

# Every GoogleTest run writes a report into build/test-results (one file
# each); the last lines say which test cases skipped and why, and which ctest
# entries this machine has not, whether the tests passed or not.
test: deps-test build
	@[ -d "$(REALDATA)" ] || echo "The tests on real exam data are skipped: no folder $(REALDATA) (VORNAL_REALDATA=/path points elsewhere)."
	@# uchardet's own test files, from Debian's sources in the cache; the
	@# table of them (uchardet right, the tool right) is printed after.
	@rm -rf build/test-results
	@tests=$$(./tools/uchardet_tests.sh | tail -n 1); \
	cd build && VORNAL_UCHARDET_TESTS="$$tests" GTEST_OUTPUT=xml:$(CURDIR)/build/test-results/ \
	  ctest --output-on-failure; \
	status=$$?; \
	if [ $$status -eq 0 ] && [ -n "$$tests" ]; then \
	  echo "uchardet's test files: file, uchardet's answer, right or WRONG, the tool's answer, right or WRONG"; \
	  VORNAL_UCHARDET_TESTS="$$tests" VORNAL_UCHARDET_REPORT=1 \
	    ./vornal_tests --gtest_filter=NeighbourText.UchardetsOwnTestFiles --gtest_brief=1; \
	fi; \
	../tests/skipped_report.sh . ; exit $$status

bench: deps-bench
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build build-release -j $(JOBS)
	./bench/run.sh build-release/vornal

build:
	cmake -S . -B build
	cmake --build build -j $(JOBS)

# The tool alone, without the test programs.
build-tool:
	cmake -S . -B build
	cmake --build build -j $(JOBS) --target vornal

deps-run:
	@./tools/install_packages.sh $(BUILD_PACKAGES) $(RUN_PACKAGES)

deps-test:
	@./tools/install_packages.sh $(BUILD_PACKAGES) $(TEST_PACKAGES)

deps-bench:
	@./tools/install_packages.sh $(BUILD_PACKAGES) $(BENCH_PACKAGES)

windows: deps-windows
	@deps=$$(./tools/windows_deps.sh | tail -n 1) && \
	cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DVORNAL_WINDOWS_DEPS="$$deps" > /dev/null
	cmake --build build-windows -j $(JOBS)
	./tools/windows_zip.sh build-windows dist/vornal-windows-x64.zip

test-windows: deps-test-windows windows build
	./tests/windows_tests.sh build-windows build

deps-windows:
	@./tools/install_packages.sh $(BUILD_PACKAGES) $(WINDOWS_PACKAGES)

deps-test-windows:
	@./tools/install_packages.sh $(BUILD_PACKAGES) $(TEST_PACKAGES) $(WINDOWS_PACKAGES) $(WINE_PACKAGES)

check-windows:
	@./tools/install_packages.sh g++-mingw-w64-x86-64-posix
	./tools/check_windows.sh
