#pragma once

namespace voltari {

// Waits ms milliseconds (scaled by VOLTARI_TIME_SCALE) while processing events.
// It sleeps in the event loop rather than spinning, returns at once for 0, and
// returns early once the application is terminating.
void Delay(unsigned ms);

// VOLTARI_TIME_SCALE, a positive factor for every interval and Delay (tests only); 1 when unset.
double TimeScale();
int ScaledMs(int ms);

// Set once the exit sequence has begun or the application is quitting.
void MarkTerminating();
bool IsTerminating();

} // namespace voltari
