// fake-flightgear: the fake FlightGear web server as a process of its own,
// for tests that cannot link it (the page's browser tests). Prints
// "fake FlightGear at http://127.0.0.1:PORT" and serves until SIGINT or
// SIGTERM; SIGSTOP and SIGCONT make a FlightGear that stops answering and
// comes back.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

#include "fake_flightgear.h"

int main() {
  using panel_host::feeds::testing::FakeFlightGear;
  using panel_host::feeds::testing::FakeFlightGearOptions;
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  try {
    FakeFlightGearOptions options;
    // The c172p's clock knob property, which the recorded session never watched.
    options.extra["/instrumentation/clock/offset-sec"] = {.name = "offset-sec", .type = "int", .value = "0"};
    // As started with --prop:/sim/http/property-websocket/update-interval-secs=0.
    options.extra["/sim/http/property-websocket/update-interval-secs"] = {
        .name = "update-interval-secs", .type = "double", .value = "0"};
    FakeFlightGear flightgear(options);
    std::cout << "fake FlightGear at " << flightgear.address() << std::endl;
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "fake-flightgear: " << error.what() << '\n';
    return 1;
  }
}
