// The object model the game benchmarks run on: string table, namespaces, console functions
// and types, classes, the standard groups and the tagged-string table, started once per
// process whichever benchmark asks first.
#pragma once

void startObjectModel();
