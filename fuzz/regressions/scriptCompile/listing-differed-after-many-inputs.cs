// Branches, loops, switches and the short-circuit operators.

function cfClassify(%n) {
   if (%n < 0)
      return "negative";
   else if (%n == 0)
      return "zero";
   else if (%n < 10)
      return "small";
   return "large";
}
checkEqual(cfClassify(-3) SPC cfClassify(0) SPC cfClassify(4) SPC cfClassify(99),
   "negative zero small large", "if and else chains");

function cfNested() {
   %pairs = "";
   for (%i = 0; %i < 4; %i++) {
      for (%j = 0; %j < 4; %j++) {
         if (%j > %i)
            break;
         if ((%i + %j) % 2)
            continue;
         %pairs = %pairs @ %i @ %j @ " ";
      }
   }
   return %pairs;
}
checkEqual(cfNested(), "00 11 20 22 31 33 ", "break and continue leave only the inner loop");

function cfCountDown(%n) {
   %text = "";
   while (%n > 0) {
      %text = %text @ %n;
      %n--;
   }
   return %text;
}
checkEqual(cfCountDown(5), "54321", "while");
checkEqual(cfCountDown(0), "", "a while whose test fails at once");

function cfSwitch(%v) {
   switch (%v) {
      case 1:
         return "one";
      case 2 or 3:
         return "two or three";
      default:
         return "other";
   }
}
checkEqual(cfSwitch(1) @ "," @ cfSwitch(3) @ "," @ cfSwitch(7), "one,two or three,other",
   "numeric switch with or and default");

function cfSwitchText(%v) {
   switch$ (%v) {
      case "red":
         return 1;
      case "green" or "blue":
         return 2;
   }
   return 0;
}
checkEqual(cfSwitchText("RED") @ cfSwitchText("blue") @ cfSwitchText("pink"), "120",
   "text switch ignores case");

// A break inside a switch inside a loop leaves the loop.
function cfBreakInSwitch() {
   for (%i = 0; %i < 10; %i++) {
      switch (%i) {
         case 3:
            break;
      }
   }
   return %i;
}
checkEqual(cfBreakInSwitch(), "3", "break in a switch");

function cfMark(%value) {
   $cfMarks = $cfMarks @ %value;
   return break ;
}
$cfMarks = "";
$cfIgnored = cfMark(0) && cfMark(1);
checkEqual($cfMarks, "0", "&& skips its right side after 0");
$cfMarks = "";
$cfResult = cfMark(2) || cfMark(3);
checkEqual($cfMarks, "2", "|| skips its right side after a true value");
checkEqual($cfResult, "2", "|| gives the deciding value");
checkEqual(1 ? "a" : "b", "a", "conditional true");
checkEqual(0 ? "a" : "b", "b", "conditional false");
checkEqual(!(1 && 0), "1", "not of and");

// break at the top level warns while the file compiles, and does nothing.
break;
check(testLogged("break!outside of loop... ignoring."), "break outside a loop warns");

testDone();
