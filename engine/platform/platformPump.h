// The platform step of every main-loop iteration: the messages posted to the main thread
// (quit requests, command lines forwarded by a second copy of the program) and the pause
// that keeps the loop from spinning.
#pragma once

void processPlatform();
