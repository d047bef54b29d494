// A test with a folder of its own: made fresh under the test temporary folder before each case
// and removed with everything in it after.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testsupport {

class TempDirTest : public ::testing::Test {
protected:
    // A fixture that overrides these calls them first.
    void SetUp() override {
        std::string pattern =
            (std::filesystem::path(::testing::TempDir()) / "underrun_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
        dir = pattern;
    }
    void TearDown() override {
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
};

}  // namespace testsupport
