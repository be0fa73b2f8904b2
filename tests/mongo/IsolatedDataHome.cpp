#include <gtest/gtest.h>

#include <memory>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace stilbrook {
namespace {

/// Writers lock their collections in the user's data folder: the tests of
/// this program lock in a temporary one, never in the real user's.
class IsolatedDataHome : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<test::TempDir>();
        env_ = std::make_unique<test::ScopedEnv>("XDG_DATA_HOME", dir_->Path());
    }
    void TearDown() override {
        env_.reset();
        dir_.reset();
    }

private:
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<test::ScopedEnv> env_;
};

[[maybe_unused]] ::testing::Environment* const kIsolatedDataHome =
    ::testing::AddGlobalTestEnvironment(new IsolatedDataHome);

}  // namespace
}  // namespace stilbrook
