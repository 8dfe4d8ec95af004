// Script classes: ScriptObject, ScriptGroup and StringMap with "class" and "superClass",
// methods and "Parent::" along the chain, refused links, and the script callbacks.

function ClsGamma::describe(%this) {
   return "gamma>" @ Parent::describe(%this);
}
function ClsBeta::describe(%this) {
   return "beta>" @ Parent::describe(%this);
}
function ClsAlpha::describe(%this) {
   return "alpha>" @ Parent::describe(%this);
}
function ScriptObject::describe(%this) {
   return "object";
}

$clsObject = new ScriptObject(ClsAlpha) {
   class = "ClsBeta";
   superClass = "ClsGamma";
};
checkEqual($clsObject.describe(), "alpha>beta>gamma>object",
   "name, class and super class run in turn through Parent::");
checkEqual($clsObject.class, "ClsBeta", "the class field reads back");
checkEqual($clsObject.getId(), $clsObject, "SimObject's methods stay reachable");

$clsPlain = new ScriptObject();
checkEqual($clsPlain.describe(), "object", "no class: the ScriptObject namespace");

// A class already under another super class keeps it; this object skips the class level.
function ClsDelta::describe(%this) {
   return "delta>" @ Parent::describe(%this);
}
testClearLog();
$clsOther = new ScriptObject() {
   class = "ClsBeta";
   superClass = "ClsDelta";
};
check(testLogged("cannot change namespace parent linkage for ClsBeta from ClsGamma to ClsDelta"),
   "the conflicting link is reported");
checkEqual($clsOther.describe(), "delta>object", "the refused level is skipped");
checkEqual($clsObject.describe(), "alpha>beta>gamma>object", "the first chain is unchanged");

// Once no object uses them, the links are gone and the class can be linked anew.
$clsObject.delete();
$clsOther.delete();
$clsRelinked = new ScriptObject() {
   class = "ClsBeta";
   superClass = "ClsDelta";
};
checkEqual($clsRelinked.describe(), "beta>delta>object", "the class links to a new super class");
$clsRelinked.delete();

// Callbacks: onAdd and onRemove receive the object and its id.
function ClsCounted::onAdd(%this, %id) {
   $clsAdded = $clsAdded @ %this @ "/" @ %id @ " ";
}
function ClsCounted::onRemove(%this, %id) {
   $clsRemoved = %this @ "/" @ %id;
}
$clsAdded = "";
$clsCounted = new ScriptObject() {
   class = "ClsCounted";
};
checkEqual($clsAdded, $clsCounted @ "/" @ $clsCounted @ " ", "onAdd runs once with the id twice");
$clsCounted.delete();
checkEqual($clsRemoved, $clsCounted @ "/" @ $clsCounted, "onRemove runs on delete");

// A script group: its class sits above ScriptGroup, SimGroup and SimSet.
function SimSet::clsKind(%this) {
   return "set of " @ %this.getCount();
}
function ClsTeam::clsKind(%this) {
   return "team, " @ Parent::clsKind(%this);
}
$clsTeam = new ScriptGroup() {
   class = "ClsTeam";
   new ScriptObject(ClsTeamMember);
};
checkEqual($clsTeam.clsKind(), "team, set of 1", "a group's class reaches SimSet's method");
$clsTeam.delete();
check(!isObject(ClsTeamMember), "the group deletes its member");

// A string map made by script: exact keys until ignoreCase is set, and forEach.
$clsMap = new StringMap() {
   class = "ClsWalker";
};
$clsMap.put("b", 2);
$clsMap.put("B", 3);
$clsMap.put("a", 1);
checkEqual($clsMap.size(), 3, "keys are exact by default");
checkEqual($clsMap.getKey(0) @ $clsMap.getKey(1) @ $clsMap.getKey(2), "Bab",
   "upper case sorts first");
function ClsWalker::visit(%this, %key, %value) {
   $clsWalk = $clsWalk @ %key @ "=" @ %value @ ";";
}
$clsWalk = "";
$clsMap.forEach("visit");
checkEqual($clsWalk, "B=3;a=1;b=2;", "forEach walks in key order");
$clsMap.ignoreCase = true;
checkEqual($clsMap.size(), 2, "ignoring case merges B and b");
checkEqual($clsMap.get("b"), 3, "the first key in the old order stays");
$clsMap.delete();
$clsPlain.delete();

testDone();
