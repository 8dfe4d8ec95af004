// Texts: concatenation, comparison, escapes and numbers read from texts.

checkEqual("a" @ "b" SPC "c" TAB "d", "ab c\td", "concatenation operators");
checkEqual("x" NL "y", "x\ny", "NL");
check("Hello" $= "hELLO", "$= ignores case");
check("a" !$= "b", "!$=");
check(!("a" $= "ab"), "$= compares whole texts");
checkEqual("\x41\x62", "Ab", "hexadecimal escapes");
checkEqual("tab\there", "tab" TAB "here", "\\t");
checkEqual("quote\"inside", "quote" @ "\"" @ "inside", "escaped quote");

checkEqual("3" + "4", "7", "texts as numbers");
checkEqual("2.5" * 2, "5", "float texts");
checkEqual("abc" + 1, "1", "a text that is no number counts as 0");
checkEqual(" 12 " + 0, "12", "blanks around a number");
check("1.0" == 1, "numeric compare of texts");

// Long texts are built and kept whole: doubling and appending give the same text.
$strDoubled = "0123456789";
for ($strI = 0; $strI < 9; $strI++)
   $strDoubled = $strDoubled @ $strDoubled;
$strAppended = "";
for ($strI = 0; $strI < 512; $strI++)
   $strAppended = $strAppended @ "0123456789";
check($strDoubled $= $strAppended, "texts of 5120 characters");
check(($strDoubled @ "x") !$= $strAppended, "one more character differs");

// A long text replaced by a longer one keeps only what matches: a text that differs from
// the held one in its first, middle or last character, one after a number, and one that
// grows on the end of the held text.
function strReplaced(%held, %stored) {
   %text = %held;
   %text = %stored;
   return %text;
}
$strLong = $strAppended;
$strMiddle = getSubStr($strLong, 0, 2000) @ "x" @ getSubStr($strLong, 2001, 3119);
$strLast = getSubStr($strLong, 0, 5119) @ "x";
$strFirst = "x" @ getSubStr($strLong, 1, 5119);
checkEqual(strlen($strMiddle) SPC strlen($strLast) SPC strlen($strFirst), "5120 5120 5120",
   "the altered texts keep their length");
check(strReplaced($strLong, $strMiddle @ "y") $= ($strMiddle @ "y"), "differs in the middle");
check(strReplaced($strLong, $strLast @ "y") $= ($strLast @ "y"), "differs in the last character");
check(strReplaced($strLong, $strFirst @ "y") $= ($strFirst @ "y"), "differs in the first character");
check(strReplaced($strLong, $strLong @ "y") $= ($strLong @ "y"), "grows on the end");
check(strReplaced($strLong, getSubStr($strLong, 10, 100)) $= getSubStr($strLong, 10, 100),
   "a shorter text");
$strNumbered = $strLong;
$strNumbered = 7;
$strNumbered = $strMiddle @ "y";
check($strNumbered $= ($strMiddle @ "y"), "a longer text after a number");
$strGrown = "";
for ($strI = 0; $strI < 600; $strI++)
   $strGrown = $strGrown @ ($strI % 10);
checkEqual(strlen($strGrown) SPC getSubStr($strGrown, 590, 10), "600 0123456789",
   "a text appended to one character at a time");

// The list and text functions take numbers straight from locals, and their results are read
// as numbers as well as texts.
function strPieces(%text) {
   %out = "";
   for (%i = 0; %i < getWordCount(%text); %i++)
      %out = %out @ getSubStr(getWord(%text, %i), 0, %i + 1) @ strlen(getWords(%text, %i, %i + 1)) @ "|";
   return %out;
}
checkEqual(strPieces("alpha beta gamma"), "a10|be10|gam5|", "pieces of a word list");
function strNumbered(%text) {
   %out = "";
   for (%i = 0; %i < 3; %i++) {
      %out = %out @ setWord(%text, %i, %i * 2) @ "/" @ removeWord(%text, %i) @ "/" @
         strpos(%text, "b", %i) @ "/" @ (strlen(%text) + %i) @ "/" @ (getWordCount(%text) * %i);
      if (strlen(getSubStr(%text, %i, 100)) > 4)
         %out = %out @ "+";
      %out = %out @ "|";
   }
   return %out;
}
checkEqual(strNumbered("a b c"), "0 b c/b c/2/5/0+|a 2 c/a c/2/6/3|a b 4/a b/2/7/6|",
   "numbered list functions");
checkEqual(getFields("a\tb\tc", 1) @ "|" @ getRecords("a\nb\nc", 0, 1) @ "|" @ getFieldCount("a\tb") @
   getRecordCount("x") @ "|" @ setField("a\tb", 1, "z") @ "|" @ removeRecord("a\nb", 0) @ "|" @
   setRecord("a", 1, "q") @ "|" @ removeField("a\tb", 1),
   "b\tc|a\nb|21|a\tz|b|a\nq|a", "field and record lists");
checkEqual(getSubStr("abc", -1) @ "|" @ getSubStr("abc", 5) @ "|" @ getSubStr("abc", 1) @ "|" @
   strpos("abc", "c", 9) @ "|" @ getWords("a b c", 1), "||bc|-1|b c", "ranges past the ends");

// Comma concatenation joins array indexes with "_".
$strGrid[1, 2] = "cell";
checkEqual($strGrid1_2, "cell", "array names join indexes with _");
$strGrid["a", "b", "c"] = "three";
checkEqual($strGrida_b_c, "three", "three indexes");

testDone();
