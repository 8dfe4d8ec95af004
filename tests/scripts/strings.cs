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

// Comma concatenation joins array indexes with "_".
$strGrid[1, 2] = "cell";
checkEqual($strGrid1_2, "cell", "array names join indexes with _");
$strGrid["a", "b", "c"] = "three";
checkEqual($strGrida_b_c, "three", "three indexes");

testDone();
