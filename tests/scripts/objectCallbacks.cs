// The callbacks of an object's life (onAdd, onDelete, onRemove) as definitions and packages
// change between creations, and objects deleted by their own onAdd.

// A kept object holds the class link, so creations after it change no link: callbacks
// defined only after objects of the class came and went still run.
$lifeKeeper = new ScriptObject() {
   class = "LifeLate";
};
$lifeEarly = new ScriptObject() {
   class = "LifeLate";
};
$lifeEarly.delete();
function LifeLate::onAdd(%this, %id) {
   $lifeLog = $lifeLog @ "add " @ (%this == %id) @ " ";
}
function LifeLate::onDelete(%this) {
   $lifeLog = $lifeLog @ "delete ";
}
function LifeLate::onRemove(%this, %id) {
   $lifeLog = $lifeLog @ "remove ";
}
$lifeLog = "";
$lifeLate = new ScriptObject() {
   class = "LifeLate";
};
$lifeLate.delete();
checkEqual($lifeLog, "add 1 delete remove ", "callbacks defined after earlier objects run");
$lifeKeeper.delete();

// A package's callback runs only for creations while it is active.
package LifePackage {
   function LifePacked::onAdd(%this, %id) {
      $lifeLog = $lifeLog @ "packed ";
   }
};
$lifePackedKeeper = new ScriptObject() {
   class = "LifePacked";
};
$lifeLog = "";
for ($lifeStep = 0; $lifeStep < 3; $lifeStep++) {
   if ($lifeStep == 1)
      activatePackage(LifePackage);
   if ($lifeStep == 2)
      deactivatePackage(LifePackage);
   $lifeLog = $lifeLog @ $lifeStep @ " ";
   $lifePacked = new ScriptObject() {
      class = "LifePacked";
   };
   $lifePacked.delete();
}
checkEqual($lifeLog, "0 1 packed 2 ", "the package's onAdd runs while it is active");
$lifePackedKeeper.delete();

// An object deleted by its own onAdd: the declaration gives no id, at the top level and as
// a member, and the members declared around it are kept.
function LifeShortLived::onAdd(%this, %id) {
   $lifeShortLived = %id;
   %this.delete();
}
$lifeGone = new ScriptObject(LifeGoneName) {
   class = "LifeShortLived";
};
checkEqual($lifeGone, "0", "a top-level object its onAdd deleted gives no id");
check(!isObject(LifeGoneName), "the top-level object is gone");
check(!isObject($lifeShortLived), "its id finds nothing");
$lifeHolder = new SimGroup(LifeHolder) {
   new ScriptObject(LifeBefore);
   new ScriptObject(LifeGoneMember) {
      class = "LifeShortLived";
   };
   new ScriptObject(LifeAfter);
};
check(isObject(LifeHolder), "the group is made");
check(!isObject(LifeGoneMember), "the member is gone");
checkEqual(LifeHolder.getCount(), "2", "the group holds the other two members");
checkEqual(LifeHolder.getObject(0).getName() @ " " @ LifeHolder.getObject(1).getName(),
   "LifeBefore LifeAfter", "in their order");
$lifeHolder.delete();

testDone();
