// Global and local variables, arrays and assignment operators.

$varPlain = 5;
checkEqual($varPlain, "5", "a global");
$Var::Scoped = "s";
checkEqual($var::scoped, "s", "names ignore case and :: is part of the name");

function varLocals() {
   %a = 1;
   %b = %a + 1;
   %c[1] = %b * 2;
   return %a @ %b @ %c1;
}
checkEqual(varLocals(), "124", "locals and a local array");

for ($varI = 0; $varI < 5; $varI++)
   $varSquare[$varI] = $varI * $varI;
checkEqual($varSquare[3] @ $varSquare4, "916", "array entries are plain variables");

// Elements of two arrays read in turn in one loop are the variables of their full names:
// a negative number, which no array keeps by number, names the element by its text.
$varShort[-1] = 3;
$varShort[-2] = 4;
$varMuchLongerBase[-1] = 50;
$varMuchLongerBase[-2] = 60;
$varShort[1, 2] = 7;
function varTwoArrays() {
   %sum = 0;
   for (%i = -2; %i < 0; %i++) {
      %sum = %sum + $varShort[%i];
      %sum = %sum + $varMuchLongerBase[%i];
   }
   return %sum;
}
checkEqual(varTwoArrays(), "117", "two arrays in turn");
// An element set by its full name is the one a loop reads by number, and one the loop
// writes is read by its full name; a local array works the same within its call.
$varNamed7 = 5;
function varByNumberAndName() {
   %sum = 0;
   for (%i = 7; %i < 9; %i++) {
      %sum = %sum + $varNamed[%i];
      $varNamed[%i] = %i % 4;
      %local[%i] = %i * 2;
      %sum = %sum + %local[%i];
   }
   return %sum SPC %local8 SPC $varNamed7 SPC $varNamed8;
}
checkEqual(varByNumberAndName(), "35 16 3 0", "elements by number and by name");
checkEqual($varShort[-1] + $varMuchLongerBase[-2], "63", "negative numbers name the elements");
checkEqual($varShort1_2, "7", "two indexes name one element");

$varN = 10;
$varN -= 3;
$varN *= 2;
$varN /= 7;
checkEqual($varN, "2", "arithmetic assignments");
$varBits = 12;
$varBits &= 10;
$varBits |= 1;
$varBits ^= 3;
checkEqual($varBits, "10", "bit assignments");
$varShift = 1;
$varShift <<= 4;
$varShift >>= 1;
checkEqual($varShift, "8", "shift assignments");
$varCount = 0;
$varCount++;
$varCount++;
$varCount--;
checkEqual($varCount, "1", "increment and decrement");

checkEqual($varNeverAssigned, "", "an unset global is empty");
checkEqual($varNeverAssigned + 1, "1", "and 0 as a number");

// Chained assignment gives the value on.
$varX = $varY = 7;
checkEqual($varX @ $varY, "77", "chained assignment");

testDone();
