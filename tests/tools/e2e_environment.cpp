// Stops the protocol core's threads once every test of the process has run,
// also after a failed assertion left a test early.
#include <gtest/gtest.h>

#include "improto.h"

namespace {

class CoreShutdown : public ::testing::Environment {
  public:
    void TearDown() override { dovShutdown(); }
};

const auto* const kShutdown = ::testing::AddGlobalTestEnvironment(new CoreShutdown);

}  // namespace
