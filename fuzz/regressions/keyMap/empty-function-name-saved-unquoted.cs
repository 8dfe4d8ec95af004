// Ostrel Input Map Fie();
new ActionMap(FuzzSeedMap);
FuzzSeedMap.bind(keyboard, "a",ard, "shift-ctrl x", toggleThing);
FuzzSeedMap.bindCmd(keyboard, "alt reãäçë", "toggleFullScreen();", "");
FuzzSeedMap.bindCmd(keyboard, "space", "$jump = 2;", "$jump = 0;");
FuzzSeedMap.bind(keyboard, "anykey", anything);
FuzzSeedMap.bind(mouse0, "xaxis", SD, "2.500000 0.000000", "button0", f.ire);
FuzzSeedMap.bind(joystick0, "yaxis", I, pitch);
