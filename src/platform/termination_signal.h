// Orderly stop of a foreground program on SIGINT or SIGTERM: the signals are held
// back from every thread and taken by one waiting call instead.
#pragma once

namespace mesaflux::platform {

// Holds back SIGINT and SIGTERM in the calling thread and in threads it starts later;
// call first thing in main, before any thread exists.
void BloquearSinaisTermino();

// Waits until SIGINT or SIGTERM arrives; returns its name ("SIGINT", "SIGTERM").
const char* EsperarSinalTermino();

}  // namespace mesaflux::platform
