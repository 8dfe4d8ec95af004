// The platform mod: the last of the sample's mods to run, just before doStart.

echo("sample: the platform mod ran");
