// Objects declared in script: fields, members, methods through class namespaces.

$objGroup = new SimGroup(ObjTestGroup) {
   objColour = "red";
   new SimObject(ObjTestMember) {
      objSize = 3;
      objList[0] = "zero";
      objList[1] = "one";
   };
   new SimSet(ObjTestSet);
};
check(isObject(ObjTestGroup), "the group exists");
checkEqual($objGroup, nameToID(ObjTestGroup), "a declaration gives the object's id");
checkEqual(ObjTestGroup.objColour, "red", "a field of the group");
checkEqual(ObjTestMember.objSize + 1, "4", "a field as a number");
checkEqual(ObjTestMember.objList[1], "one", "an indexed field");
checkEqual(ObjTestMember.objList1, "one", "the same field by its full name");
checkEqual(ObjTestMember.getGroup(), $objGroup, "a member is in its group");
checkEqual(ObjTestGroup.getCount(), "2", "the group holds both members");

ObjTestMember.objSize += 10;
checkEqual(ObjTestMember.objSize, "13", "a compound assignment to a field");
$objName = "ObjTestMember";
$objName.objVia = "text";
checkEqual(ObjTestMember.objVia, "text", "an object named by a variable");

function SimObject::objDescribe(%this) {
   return %this.getName() @ ":" @ %this.getClassName();
}
function SimSet::objDescribe(%this) {
   return "set " @ Parent::objDescribe(%this);
}
checkEqual(ObjTestMember.objDescribe(), "ObjTestMember:SimObject", "a script method");
checkEqual(ObjTestSet.objDescribe(), "set ObjTestSet:SimSet", "Parent:: reaches the class above");
checkEqual(ObjTestGroup.objDescribe(), "set ObjTestGroup:SimGroup",
   "a group's method resolves through SimSet");

// A member of a plain set goes into RootGroup and the set.
new SimSet(ObjTestOuterSet) {
   new SimObject(ObjTestInSet);
};
check(ObjTestOuterSet.isMember(ObjTestInSet), "the set holds its member");
checkEqual(ObjTestInSet.getGroup(), nameToID(RootGroup), "the member's group is RootGroup");

// Declaring the same name twice makes a second object that takes the name.
$objFirst = new SimObject(ObjTestTwice);
$objSecond = new SimObject(ObjTestTwice);
check($objFirst != $objSecond, "two declarations make two objects");
checkEqual(nameToID(ObjTestTwice), $objSecond, "the later one has the name");

// Objects named by integer variables: an id, a negative number, an id no object has, and
// the id of an object deleted since it was last used.
function objIntViews(%idText) {
   %id = %idText | 0;
   %negative = -1 | 0;
   %missing = 2147483647 | 0;
   %id.objIntField = "set";
   %gone = new SimObject();
   %gone.objIntField = "was";
   %before = %gone.objIntField;
   %gone.delete();
   return %id.objIntField @ "|" @ %negative.objIntField @ "|" @ %missing.objIntField @ "|" @
      %id.getName() @ "|" @ %before @ "|" @ %gone.objIntField;
}
checkEqual(objIntViews(nameToID(ObjTestMember)), "set|||ObjTestMember|was|",
   "fields of objects named by integer variables");

// A field a loop keeps as a number is read as its text in every way there is to it: by
// name, joined into a text, and copied into another object.
function objCountedField(%object) {
   %object.objCount = 0;
   for (%i = 0; %i < 5; %i++)
      %object.objCount = (%object.objCount + 3) % 1000;
   return %object.objCount;
}
new ScriptObject(ObjTestCounted);
checkEqual(objCountedField(ObjTestCounted), "15", "a field counted in a loop");
checkEqual(ObjTestCounted.getFieldValue(objCount), "15", "the counted field by name");
checkEqual("n" @ ObjTestCounted.objCount, "n15", "the counted field joined into a text");
new ScriptObject(ObjTestCountedCopy : ObjTestCounted);
checkEqual(ObjTestCountedCopy.objCount, "15", "the counted field copied");
ObjTestCounted.delete();
ObjTestCountedCopy.delete();

testClearLog();
checkEqual(ObjTestNobody.objDescribe(), "", "a method of a missing object");
check(testLogged("Unable to find object: 'ObjTestNobody'"), "the missing object is named");

$objFirst.delete();
$objSecond.delete();
ObjTestInSet.delete();
ObjTestOuterSet.delete();
ObjTestGroup.delete();
check(!isObject(ObjTestMember), "deleting a group deletes its members");

testDone();
