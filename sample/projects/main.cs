// The projects mod: runs after the common mod and before the platform mod.

echo("sample: the projects mod ran");
