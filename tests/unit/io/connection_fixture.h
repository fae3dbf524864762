// The fixture of the connection-layer tests: the connections set up, the
// warnings cleared around each test, the warn option set, and (unless asked
// otherwise) the error output caught in `err`.
#pragma once

#include "capture.h"
#include "io_layer.h"
#include "io/io.h"

namespace io_test {

class ConnectionTest : public kelb_test::LayerTest {
  protected:
    explicit ConnectionTest(int warn = 0, bool catch_errors = true)
        : warn_level(warn), catch_error_output(catch_errors) {}
    void SetUp() override {
        LayerTest::SetUp();
        connection_init(ev);
        saved_err = ev->stderr_stream;
        if (catch_error_output) ev->stderr_stream = err.stream;
        ev->options->warn = warn_level;
        kelb_test::clear_queued_warnings();
    }
    void TearDown() override {
        ev->stderr_stream = saved_err;
        ev->options->warn = 0;
        kelb_test::clear_queued_warnings();
        LayerTest::TearDown();
    }
    capture_stream err;
    S_newio_stream *saved_err = nullptr;

  private:
    int warn_level;
    bool catch_error_output;
};

}  // namespace io_test
