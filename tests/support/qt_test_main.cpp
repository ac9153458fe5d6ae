// Entry point of the test binaries that create windows: one QApplication for the
// whole run (headless through QT_QPA_PLATFORM=offscreen), then every test.
#include <QApplication>
#include <gtest/gtest.h>

#if defined(QUORVANE_TEST_SCREEN_WIDTH) && defined(QUORVANE_TEST_SCREEN_HEIGHT)
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// The offscreen platform's screen at the size the test program names, through the platform's
// configuration file.
static std::string ScreenConfiguration() {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("quorvane-screen-" + std::to_string(getpid()) + ".json");
  std::ofstream(file) << "{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, \"width\": "
                      << QUORVANE_TEST_SCREEN_WIDTH << ", \"height\": " << QUORVANE_TEST_SCREEN_HEIGHT
                      << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
  return file.string();
}
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#if defined(QUORVANE_TEST_SCREEN_WIDTH) && defined(QUORVANE_TEST_SCREEN_HEIGHT)
  const std::string screen = ScreenConfiguration();
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen.c_str());
  QApplication app(argc, argv);
  std::filesystem::remove(screen);
#else
  QApplication app(argc, argv);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
