// The companion's built-in pages and pictures (":/web", ":/images").
#pragma once

// Registers the resources compiled into the companion library; safe to call more than once.
void loadCompanionResources();
