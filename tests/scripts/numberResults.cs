// Numbers passed to and returned from script functions read as the texts of those numbers
// do: a result or a parameter read as a text and as numbers (in either order), compared,
// joined, measured by a native, given to eval, used as an array index and a field's index,
// stored in a local and a global, passed on, returned through four levels, and a parameter
// written by a native through its name. Every row runs its views twice, since a call site
// takes another route after its first run.

function nrSum(%a, %b) {
   return %a + %b;
}

function nrBits(%a, %b) {
   return %a | %b;
}

function nrFirst(%a, %b) {
   return %a;
}

function nrKept(%a, %b) {
   %r = nrSum(%a, %b);
   return %r;
}

function nrLevel3(%a, %b) {
   return nrSum(%a, %b);
}

function nrLevel2(%a, %b) {
   return nrLevel3(%a, %b);
}

function nrDeep(%a, %b) {
   return nrLevel2(%a, %b);
}

function NrCalc::sum(%this, %a, %b) {
   return %a + %b;
}

$nrCalc = new ScriptObject() {
   class = "NrCalc";
};

// The views of the result of the producer's call; one function is compiled for each
// producer. %t is the text the result should be.
function nrMakeResultViews(%producer) {
   %call = %producer @ "(%a - 0, %b - 0)";
   eval("function nrResultViews_" @ strreplace(strreplace(%producer, "%", ""), ".", "_") @
      "(%a, %b, %t) {" @
      " %calc = $nrCalc;" @
      " %n = " @ %call @ " + 0;" @
      " %v = " @ %call @ ";" @
      " $nrGlobal = " @ %call @ ";" @
      " $nrIndex[" @ %call @ "] = \"i\";" @
      " %o = new ScriptObject();" @
      " %o.f[" @ %call @ "] = \"f\";" @
      " %r = %n @ \"|\" @ (" @ %call @ " | 0) @ \"|\" @ (" @ %call @ " @ \"\") @ \"|\" @" @
      " (" @ %call @ " $= %t) @ \"|\" @ (" @ %call @ " == %t) @ \"|<\" @ " @ %call @
      " @ \">|\" @ strlen(" @ %call @ ") @ \"|\" @" @
      " eval(\"return \\\"\" @ " @ %call @ " @ \"\\\";\") @ \"|\" @" @
      " (%v + 0) @ \"|\" @ (%v | 0) @ \"|\" @ %v @ \"|\" @ strlen(%v) @ \"|\" @" @
      " ($nrGlobal * 1) @ \"|\" @ $nrGlobal @ \"|\" @ $nrIndex[%t] @ \"|\" @ %o.f[%t] @" @
      " \"|\" @ %o.getFieldValue(\"f\" @ %t) @ \"|\" @ nrFirst(" @ %call @ ", 0) @ \"|\" @" @
      " (nrFirst(%v, 0) + 0) @ \"|\" @ nrFirst(%v, 0);" @
      " %o.delete();" @
      " deleteVariables(\"$nrIndex*\");" @
      " return %r; }");
}

$nrProducers = "nrSum nrBits nrFirst nrKept nrDeep %calc.sum";
for ($nrI = 0; $nrI < getWordCount($nrProducers); $nrI++)
   nrMakeResultViews(getWord($nrProducers, $nrI));

$nrResultRows = 0;
function nrResultRow(%producer, %a, %b, %t, %expected) {
   %views = "nrResultViews_" @ strreplace(strreplace(%producer, "%", ""), ".", "_");
   for (%run = 0; %run < 2; %run++)
      checkEqual(call(%views, %a, %b, %t), %expected,
         %producer @ "(" @ %a @ ", " @ %b @ "), run " @ %run);
   $nrResultRows++;
}

// The views of a parameter bound to a float, an integer, a local holding a result and a
// call's result; numbers read first, then the text, then after a native wrote it by name.
function nrParameterViews(%p, %t) {
   %r = (%p + 0) @ "|" @ (%p | 0) @ "|" @ (%p $= %t) @ "|" @ %p @ "|" @ strlen(%p);
   return %r @ "|" @ nrTextFirst(%p, %t) @ "|" @ nrByName(%p, %t);
}

function nrTextFirst(%p, %t) {
   $nrIndex[%p] = "i";
   %o = new ScriptObject();
   %o.f[%p] = "f";
   %r = %p @ "|" @ (%p + 0) @ "|" @ (%p | 0) @ "|" @ $nrIndex[%t] @ "|" @ %o.f[%t];
   %o.delete();
   deleteVariables("$nrIndex*");
   return %r;
}

function nrByName(%p, %t) {
   %r = eval("return %p;") @ "|" @ isDefined("%p") @ "|" @ (eval("return %p;") + 0);
   NextToken("x y", "p", " ");
   return %r @ "|" @ %p @ "|" @ (%p + 0);
}

function nrParameterRoutes(%a, %b, %t) {
   %v = nrSum(%a - 0, %b - 0);
   return nrParameterViews(%a + %b, %t) @ "#" @ nrParameterViews(%v, %t) @ "#" @
      nrParameterViews(nrSum(%a - 0, %b - 0), %t) @ "#" @
      nrParameterViews((%a - 0) | (%b - 0), %t);
}

$nrParameterRows = 0;
function nrParameterRow(%a, %b, %t, %expected) {
   for (%run = 0; %run < 2; %run++)
      checkEqual(nrParameterRoutes(%a, %b, %t), %expected,
         "the parameter of " @ %a @ " + " @ %b @ ", run " @ %run);
   $nrParameterRows++;
}

// Each row: the producer, its two numbers (read from texts), the text of its result and
// the views: the result read as a number, as bits, as text; compared as text and number;
// joined; measured; through eval; the local holding it as number, bits, text, length; the
// global as number and text; the array element and field it indexed; passed on as a
// text and as a local, as number and text.
nrResultRow("nrSum", "3", "4", "7",
   "7|7|7|1|1|<7>|1|7|7|7|7|1|7|7|i|f|f|7|7|7");
nrResultRow("nrSum", "0.1", "0", "0.1",
   "0.1|0|0.1|1|1|<0.1>|3|0.1|0.1|0|0.1|3|0.1|0.1|i|f|f|0.1|0.1|0.1");
nrResultRow("nrSum", "0.5", "0.25", "0.75",
   "0.75|0|0.75|1|1|<0.75>|4|0.75|0.75|0|0.75|4|0.75|0.75|i|f|f|0.75|0.75|0.75");
nrResultRow("nrSum", "-2.5", "0", "-2.5",
   "-2.5|-2|-2.5|1|1|<-2.5>|4|-2.5|-2.5|-2|-2.5|4|-2.5|-2.5|i|f|f|-2.5|-2.5|-2.5");
nrResultRow("nrSum", "16777216", "1", "1.67772e+07",
   "1.67772e+07|1|1.67772e+07|1|1|<1.67772e+07>|11|1.67772e+07|1.67772e+07|16777200|1.67772e+07|11|1.67772e+07|1.67772e+07|i|f|f|1.67772e+07|1.67772e+07|1.67772e+07");
nrResultRow("nrSum", "999999", "1", "1e+06",
   "1e+06|1|1e+06|1|1|<1e+06>|5|1e+06|1e+06|1000000|1e+06|5|1e+06|1e+06|i|f|f|1e+06|1e+06|1e+06");
nrResultRow("nrSum", "10000000", "0", "1e+07",
   "1e+07|1|1e+07|1|1|<1e+07>|5|1e+07|1e+07|10000000|1e+07|5|1e+07|1e+07|i|f|f|1e+07|1e+07|1e+07");
nrResultRow("nrSum", "-0", "-0", "-0",
   "0|0|-0|1|1|<-0>|2|-0|0|0|-0|2|-0|-0|i|f|f|-0|0|-0");
nrResultRow("nrSum", "1e30", "1e30", "2e+30",
   "2e+30|2|2e+30|1|1|<2e+30>|5|2e+30|2e+30|2147483647|2e+30|5|2e+30|2e+30|i|f|f|2e+30|2e+30|2e+30");
nrResultRow("nrSum", "3e38", "3e38", "6e+38",
   "inf|6|6e+38|1|1|<6e+38>|5|6e+38|inf|2147483647|6e+38|5|inf|6e+38|i|f|f|6e+38|inf|6e+38");
nrResultRow("nrSum", "nan", "0", "nan",
   "nan|0|nan|1|0|<nan>|3|nan|nan|0|nan|3|nan|nan|i|f|f|nan|nan|nan");
nrResultRow("nrSum", "inf", "0", "inf",
   "inf|0|inf|1|1|<inf>|3|inf|inf|2147483647|inf|3|inf|inf|i|f|f|inf|inf|inf");
nrResultRow("nrSum", "-1", "0", "-1",
   "-1|-1|-1|1|1|<-1>|2|-1|-1|-1|-1|2|-1|-1|i|f|f|-1|-1|-1");
nrResultRow("nrSum", "2147483647", "0", "2.14748e+09",
   "2.14748e+09|2|2.14748e+09|1|1|<2.14748e+09>|11|2.14748e+09|2.14748e+09|2147480064|2.14748e+09|11|2.14748e+09|2.14748e+09|i|f|f|2.14748e+09|2.14748e+09|2.14748e+09");
nrResultRow("nrBits", "3", "4", "7",
   "7|7|7|1|1|<7>|1|7|7|7|7|1|7|7|i|f|f|7|7|7");
nrResultRow("nrBits", "0.1", "0", "0",
   "0|0|0|1|1|<0>|1|0|0|0|0|1|0|0|i|f|f|0|0|0");
nrResultRow("nrBits", "0.5", "0.25", "0",
   "0|0|0|1|1|<0>|1|0|0|0|0|1|0|0|i|f|f|0|0|0");
nrResultRow("nrBits", "-2.5", "0", "-2",
   "-2|-2|-2|1|1|<-2>|2|-2|-2|-2|-2|2|-2|-2|i|f|f|-2|-2|-2");
nrResultRow("nrBits", "16777216", "1", "16777201",
   "1.67772e+07|16777201|16777201|1|1|<16777201>|8|16777201|1.67772e+07|16777201|16777201|8|1.67772e+07|16777201|i|f|f|16777201|1.67772e+07|16777201");
nrResultRow("nrBits", "999999", "1", "999999",
   "999999|999999|999999|1|1|<999999>|6|999999|999999|999999|999999|6|999999|999999|i|f|f|999999|999999|999999");
nrResultRow("nrBits", "10000000", "0", "10000000",
   "1e+07|10000000|10000000|1|1|<10000000>|8|10000000|1e+07|10000000|10000000|8|1e+07|10000000|i|f|f|10000000|1e+07|10000000");
nrResultRow("nrBits", "-0", "-0", "0",
   "0|0|0|1|1|<0>|1|0|0|0|0|1|0|0|i|f|f|0|0|0");
nrResultRow("nrBits", "1e30", "1e30", "2147483647",
   "2.14748e+09|2147483647|2147483647|1|1|<2147483647>|10|2147483647|2.14748e+09|2147483647|2147483647|10|2.14748e+09|2147483647|i|f|f|2147483647|2.14748e+09|2147483647");
nrResultRow("nrBits", "3e38", "3e38", "2147483647",
   "2.14748e+09|2147483647|2147483647|1|1|<2147483647>|10|2147483647|2.14748e+09|2147483647|2147483647|10|2.14748e+09|2147483647|i|f|f|2147483647|2.14748e+09|2147483647");
nrResultRow("nrBits", "nan", "0", "0",
   "0|0|0|1|1|<0>|1|0|0|0|0|1|0|0|i|f|f|0|0|0");
nrResultRow("nrBits", "inf", "0", "2147483647",
   "2.14748e+09|2147483647|2147483647|1|1|<2147483647>|10|2147483647|2.14748e+09|2147483647|2147483647|10|2.14748e+09|2147483647|i|f|f|2147483647|2.14748e+09|2147483647");
nrResultRow("nrBits", "-1", "0", "-1",
   "-1|-1|-1|1|1|<-1>|2|-1|-1|-1|-1|2|-1|-1|i|f|f|-1|-1|-1");
nrResultRow("nrBits", "2147483647", "0", "2147480064",
   "2.14748e+09|2147480064|2147480064|1|1|<2147480064>|10|2147480064|2.14748e+09|2147480064|2147480064|10|2.14748e+09|2147480064|i|f|f|2147480064|2.14748e+09|2147480064");
nrResultRow("nrFirst", "3", "4", "3",
   "3|3|3|1|1|<3>|1|3|3|3|3|1|3|3|i|f|f|3|3|3");
nrResultRow("nrFirst", "0.1", "0", "0.1",
   "0.1|0|0.1|1|1|<0.1>|3|0.1|0.1|0|0.1|3|0.1|0.1|i|f|f|0.1|0.1|0.1");
nrResultRow("nrFirst", "0.5", "0.25", "0.5",
   "0.5|0|0.5|1|1|<0.5>|3|0.5|0.5|0|0.5|3|0.5|0.5|i|f|f|0.5|0.5|0.5");
nrResultRow("nrFirst", "-2.5", "0", "-2.5",
   "-2.5|-2|-2.5|1|1|<-2.5>|4|-2.5|-2.5|-2|-2.5|4|-2.5|-2.5|i|f|f|-2.5|-2.5|-2.5");
nrResultRow("nrFirst", "16777216", "1", "1.67772e+07",
   "1.67772e+07|1|1.67772e+07|1|1|<1.67772e+07>|11|1.67772e+07|1.67772e+07|16777200|1.67772e+07|11|1.67772e+07|1.67772e+07|i|f|f|1.67772e+07|1.67772e+07|1.67772e+07");
nrResultRow("nrFirst", "999999", "1", "999999",
   "999999|999999|999999|1|1|<999999>|6|999999|999999|999999|999999|6|999999|999999|i|f|f|999999|999999|999999");
nrResultRow("nrFirst", "10000000", "0", "1e+07",
   "1e+07|1|1e+07|1|1|<1e+07>|5|1e+07|1e+07|10000000|1e+07|5|1e+07|1e+07|i|f|f|1e+07|1e+07|1e+07");
nrResultRow("nrFirst", "-0", "-0", "-0",
   "0|0|-0|1|1|<-0>|2|-0|0|0|-0|2|-0|-0|i|f|f|-0|0|-0");
nrResultRow("nrFirst", "1e30", "1e30", "1e+30",
   "1e+30|1|1e+30|1|1|<1e+30>|5|1e+30|1e+30|2147483647|1e+30|5|1e+30|1e+30|i|f|f|1e+30|1e+30|1e+30");
nrResultRow("nrFirst", "3e38", "3e38", "3e+38",
   "3e+38|3|3e+38|1|1|<3e+38>|5|3e+38|3e+38|2147483647|3e+38|5|3e+38|3e+38|i|f|f|3e+38|3e+38|3e+38");
nrResultRow("nrFirst", "nan", "0", "nan",
   "nan|0|nan|1|0|<nan>|3|nan|nan|0|nan|3|nan|nan|i|f|f|nan|nan|nan");
nrResultRow("nrFirst", "inf", "0", "inf",
   "inf|0|inf|1|1|<inf>|3|inf|inf|2147483647|inf|3|inf|inf|i|f|f|inf|inf|inf");
nrResultRow("nrFirst", "-1", "0", "-1",
   "-1|-1|-1|1|1|<-1>|2|-1|-1|-1|-1|2|-1|-1|i|f|f|-1|-1|-1");
nrResultRow("nrFirst", "2147483647", "0", "2.14748e+09",
   "2.14748e+09|2|2.14748e+09|1|1|<2.14748e+09>|11|2.14748e+09|2.14748e+09|2147480064|2.14748e+09|11|2.14748e+09|2.14748e+09|i|f|f|2.14748e+09|2.14748e+09|2.14748e+09");
nrResultRow("nrKept", "3", "4", "7",
   "7|7|7|1|1|<7>|1|7|7|7|7|1|7|7|i|f|f|7|7|7");
nrResultRow("nrKept", "0.1", "0", "0.1",
   "0.1|0|0.1|1|1|<0.1>|3|0.1|0.1|0|0.1|3|0.1|0.1|i|f|f|0.1|0.1|0.1");
nrResultRow("nrKept", "0.5", "0.25", "0.75",
   "0.75|0|0.75|1|1|<0.75>|4|0.75|0.75|0|0.75|4|0.75|0.75|i|f|f|0.75|0.75|0.75");
nrResultRow("nrKept", "-2.5", "0", "-2.5",
   "-2.5|-2|-2.5|1|1|<-2.5>|4|-2.5|-2.5|-2|-2.5|4|-2.5|-2.5|i|f|f|-2.5|-2.5|-2.5");
nrResultRow("nrKept", "16777216", "1", "1.67772e+07",
   "1.67772e+07|1|1.67772e+07|1|1|<1.67772e+07>|11|1.67772e+07|1.67772e+07|16777200|1.67772e+07|11|1.67772e+07|1.67772e+07|i|f|f|1.67772e+07|1.67772e+07|1.67772e+07");
nrResultRow("nrKept", "999999", "1", "1e+06",
   "1e+06|1|1e+06|1|1|<1e+06>|5|1e+06|1e+06|1000000|1e+06|5|1e+06|1e+06|i|f|f|1e+06|1e+06|1e+06");
nrResultRow("nrKept", "10000000", "0", "1e+07",
   "1e+07|1|1e+07|1|1|<1e+07>|5|1e+07|1e+07|10000000|1e+07|5|1e+07|1e+07|i|f|f|1e+07|1e+07|1e+07");
nrResultRow("nrKept", "-0", "-0", "-0",
   "0|0|-0|1|1|<-0>|2|-0|0|0|-0|2|-0|-0|i|f|f|-0|0|-0");
nrResultRow("nrKept", "1e30", "1e30", "2e+30",
   "2e+30|2|2e+30|1|1|<2e+30>|5|2e+30|2e+30|2147483647|2e+30|5|2e+30|2e+30|i|f|f|2e+30|2e+30|2e+30");
nrResultRow("nrKept", "3e38", "3e38", "6e+38",
   "inf|6|6e+38|1|1|<6e+38>|5|6e+38|inf|2147483647|6e+38|5|inf|6e+38|i|f|f|6e+38|inf|6e+38");
nrResultRow("nrKept", "nan", "0", "nan",
   "nan|0|nan|1|0|<nan>|3|nan|nan|0|nan|3|nan|nan|i|f|f|nan|nan|nan");
nrResultRow("nrKept", "inf", "0", "inf",
   "inf|0|inf|1|1|<inf>|3|inf|inf|2147483647|inf|3|inf|inf|i|f|f|inf|inf|inf");
nrResultRow("nrKept", "-1", "0", "-1",
   "-1|-1|-1|1|1|<-1>|2|-1|-1|-1|-1|2|-1|-1|i|f|f|-1|-1|-1");
nrResultRow("nrKept", "2147483647", "0", "2.14748e+09",
   "2.14748e+09|2|2.14748e+09|1|1|<2.14748e+09>|11|2.14748e+09|2.14748e+09|2147480064|2.14748e+09|11|2.14748e+09|2.14748e+09|i|f|f|2.14748e+09|2.14748e+09|2.14748e+09");
nrResultRow("nrDeep", "3", "4", "7",
   "7|7|7|1|1|<7>|1|7|7|7|7|1|7|7|i|f|f|7|7|7");
nrResultRow("nrDeep", "0.1", "0", "0.1",
   "0.1|0|0.1|1|1|<0.1>|3|0.1|0.1|0|0.1|3|0.1|0.1|i|f|f|0.1|0.1|0.1");
nrResultRow("nrDeep", "0.5", "0.25", "0.75",
   "0.75|0|0.75|1|1|<0.75>|4|0.75|0.75|0|0.75|4|0.75|0.75|i|f|f|0.75|0.75|0.75");
nrResultRow("nrDeep", "-2.5", "0", "-2.5",
   "-2.5|-2|-2.5|1|1|<-2.5>|4|-2.5|-2.5|-2|-2.5|4|-2.5|-2.5|i|f|f|-2.5|-2.5|-2.5");
nrResultRow("nrDeep", "16777216", "1", "1.67772e+07",
   "1.67772e+07|1|1.67772e+07|1|1|<1.67772e+07>|11|1.67772e+07|1.67772e+07|16777200|1.67772e+07|11|1.67772e+07|1.67772e+07|i|f|f|1.67772e+07|1.67772e+07|1.67772e+07");
nrResultRow("nrDeep", "999999", "1", "1e+06",
   "1e+06|1|1e+06|1|1|<1e+06>|5|1e+06|1e+06|1000000|1e+06|5|1e+06|1e+06|i|f|f|1e+06|1e+06|1e+06");
nrResultRow("nrDeep", "10000000", "0", "1e+07",
   "1e+07|1|1e+07|1|1|<1e+07>|5|1e+07|1e+07|10000000|1e+07|5|1e+07|1e+07|i|f|f|1e+07|1e+07|1e+07");
nrResultRow("nrDeep", "-0", "-0", "-0",
   "0|0|-0|1|1|<-0>|2|-0|0|0|-0|2|-0|-0|i|f|f|-0|0|-0");
nrResultRow("nrDeep", "1e30", "1e30", "2e+30",
   "2e+30|2|2e+30|1|1|<2e+30>|5|2e+30|2e+30|2147483647|2e+30|5|2e+30|2e+30|i|f|f|2e+30|2e+30|2e+30");
nrResultRow("nrDeep", "3e38", "3e38", "6e+38",
   "inf|6|6e+38|1|1|<6e+38>|5|6e+38|inf|2147483647|6e+38|5|inf|6e+38|i|f|f|6e+38|inf|6e+38");
nrResultRow("nrDeep", "nan", "0", "nan",
   "nan|0|nan|1|0|<nan>|3|nan|nan|0|nan|3|nan|nan|i|f|f|nan|nan|nan");
nrResultRow("nrDeep", "inf", "0", "inf",
   "inf|0|inf|1|1|<inf>|3|inf|inf|2147483647|inf|3|inf|inf|i|f|f|inf|inf|inf");
nrResultRow("nrDeep", "-1", "0", "-1",
   "-1|-1|-1|1|1|<-1>|2|-1|-1|-1|-1|2|-1|-1|i|f|f|-1|-1|-1");
nrResultRow("nrDeep", "2147483647", "0", "2.14748e+09",
   "2.14748e+09|2|2.14748e+09|1|1|<2.14748e+09>|11|2.14748e+09|2.14748e+09|2147480064|2.14748e+09|11|2.14748e+09|2.14748e+09|i|f|f|2.14748e+09|2.14748e+09|2.14748e+09");
nrResultRow("%calc.sum", "3", "4", "7",
   "7|7|7|1|1|<7>|1|7|7|7|7|1|7|7|i|f|f|7|7|7");
nrResultRow("%calc.sum", "0.1", "0", "0.1",
   "0.1|0|0.1|1|1|<0.1>|3|0.1|0.1|0|0.1|3|0.1|0.1|i|f|f|0.1|0.1|0.1");
nrResultRow("%calc.sum", "0.5", "0.25", "0.75",
   "0.75|0|0.75|1|1|<0.75>|4|0.75|0.75|0|0.75|4|0.75|0.75|i|f|f|0.75|0.75|0.75");
nrResultRow("%calc.sum", "-2.5", "0", "-2.5",
   "-2.5|-2|-2.5|1|1|<-2.5>|4|-2.5|-2.5|-2|-2.5|4|-2.5|-2.5|i|f|f|-2.5|-2.5|-2.5");
nrResultRow("%calc.sum", "16777216", "1", "1.67772e+07",
   "1.67772e+07|1|1.67772e+07|1|1|<1.67772e+07>|11|1.67772e+07|1.67772e+07|16777200|1.67772e+07|11|1.67772e+07|1.67772e+07|i|f|f|1.67772e+07|1.67772e+07|1.67772e+07");
nrResultRow("%calc.sum", "999999", "1", "1e+06",
   "1e+06|1|1e+06|1|1|<1e+06>|5|1e+06|1e+06|1000000|1e+06|5|1e+06|1e+06|i|f|f|1e+06|1e+06|1e+06");
nrResultRow("%calc.sum", "10000000", "0", "1e+07",
   "1e+07|1|1e+07|1|1|<1e+07>|5|1e+07|1e+07|10000000|1e+07|5|1e+07|1e+07|i|f|f|1e+07|1e+07|1e+07");
nrResultRow("%calc.sum", "-0", "-0", "-0",
   "0|0|-0|1|1|<-0>|2|-0|0|0|-0|2|-0|-0|i|f|f|-0|0|-0");
nrResultRow("%calc.sum", "1e30", "1e30", "2e+30",
   "2e+30|2|2e+30|1|1|<2e+30>|5|2e+30|2e+30|2147483647|2e+30|5|2e+30|2e+30|i|f|f|2e+30|2e+30|2e+30");
nrResultRow("%calc.sum", "3e38", "3e38", "6e+38",
   "inf|6|6e+38|1|1|<6e+38>|5|6e+38|inf|2147483647|6e+38|5|inf|6e+38|i|f|f|6e+38|inf|6e+38");
nrResultRow("%calc.sum", "nan", "0", "nan",
   "nan|0|nan|1|0|<nan>|3|nan|nan|0|nan|3|nan|nan|i|f|f|nan|nan|nan");
nrResultRow("%calc.sum", "inf", "0", "inf",
   "inf|0|inf|1|1|<inf>|3|inf|inf|2147483647|inf|3|inf|inf|i|f|f|inf|inf|inf");
nrResultRow("%calc.sum", "-1", "0", "-1",
   "-1|-1|-1|1|1|<-1>|2|-1|-1|-1|-1|2|-1|-1|i|f|f|-1|-1|-1");
nrResultRow("%calc.sum", "2147483647", "0", "2.14748e+09",
   "2.14748e+09|2|2.14748e+09|1|1|<2.14748e+09>|11|2.14748e+09|2.14748e+09|2147480064|2.14748e+09|11|2.14748e+09|2.14748e+09|i|f|f|2.14748e+09|2.14748e+09|2.14748e+09");
checkEqual($nrResultRows, 84, "every result row ran");

// Each row: the numbers, their sum's text, and the parameter views (numbers first; text
// first; by name, then written by a native) when it is passed as the float sum, a local
// holding the sum, the sum's call and the integer of the numbers' bits.
nrParameterRow("3", "4", "7",
   "7|7|1|7|1|7|7|7|i|f|7|1|7|x|0#7|7|1|7|1|7|7|7|i|f|7|1|7|x|0#7|7|1|7|1|7|7|7|i|f|7|1|7|x|0#7|7|1|7|1|7|7|7|i|f|7|1|7|x|0");
nrParameterRow("0.1", "0", "0.1",
   "0.1|0|1|0.1|3|0.1|0.1|0|i|f|0.1|1|0.1|x|0#0.1|0|1|0.1|3|0.1|0.1|0|i|f|0.1|1|0.1|x|0#0.1|0|1|0.1|3|0.1|0.1|0|i|f|0.1|1|0.1|x|0#0|0|0|0|1|0|0|0|||0|1|0|x|0");
nrParameterRow("0.5", "0.25", "0.75",
   "0.75|0|1|0.75|4|0.75|0.75|0|i|f|0.75|1|0.75|x|0#0.75|0|1|0.75|4|0.75|0.75|0|i|f|0.75|1|0.75|x|0#0.75|0|1|0.75|4|0.75|0.75|0|i|f|0.75|1|0.75|x|0#0|0|0|0|1|0|0|0|||0|1|0|x|0");
nrParameterRow("-2.5", "0", "-2.5",
   "-2.5|-2|1|-2.5|4|-2.5|-2.5|-2|i|f|-2.5|1|-2.5|x|0#-2.5|-2|1|-2.5|4|-2.5|-2.5|-2|i|f|-2.5|1|-2.5|x|0#-2.5|-2|1|-2.5|4|-2.5|-2.5|-2|i|f|-2.5|1|-2.5|x|0#-2|-2|0|-2|2|-2|-2|-2|||-2|1|-2|x|0");
nrParameterRow("16777216", "1", "1.67772e+07",
   "1.67772e+07|16777200|1|1.67772e+07|11|1.67772e+07|1.67772e+07|16777200|i|f|1.67772e+07|1|1.67772e+07|x|0#1.67772e+07|16777200|1|1.67772e+07|11|1.67772e+07|1.67772e+07|16777200|i|f|1.67772e+07|1|1.67772e+07|x|0#1.67772e+07|16777200|1|1.67772e+07|11|1.67772e+07|1.67772e+07|16777200|i|f|1.67772e+07|1|1.67772e+07|x|0#1.67772e+07|16777216|0|16777217|8|16777217|1.67772e+07|16777216|||16777217|1|1.67772e+07|x|0");
nrParameterRow("999999", "1", "1e+06",
   "1e+06|1000000|1|1e+06|5|1e+06|1e+06|1000000|i|f|1e+06|1|1e+06|x|0#1e+06|1000000|1|1e+06|5|1e+06|1e+06|1000000|i|f|1e+06|1|1e+06|x|0#1e+06|1000000|1|1e+06|5|1e+06|1e+06|1000000|i|f|1e+06|1|1e+06|x|0#999999|999999|0|999999|6|999999|999999|999999|||999999|1|999999|x|0");
nrParameterRow("10000000", "0", "1e+07",
   "1e+07|10000000|1|1e+07|5|1e+07|1e+07|10000000|i|f|1e+07|1|1e+07|x|0#1e+07|10000000|1|1e+07|5|1e+07|1e+07|10000000|i|f|1e+07|1|1e+07|x|0#1e+07|10000000|1|1e+07|5|1e+07|1e+07|10000000|i|f|1e+07|1|1e+07|x|0#1e+07|10000000|0|10000000|8|10000000|1e+07|10000000|||10000000|1|1e+07|x|0");
nrParameterRow("-0", "-0", "-0",
   "0|0|1|-0|2|-0|0|0|i|f|-0|1|0|x|0#0|0|1|-0|2|-0|0|0|i|f|-0|1|0|x|0#0|0|1|-0|2|-0|0|0|i|f|-0|1|0|x|0#0|0|0|0|1|0|0|0|||0|1|0|x|0");
nrParameterRow("1e30", "1e30", "2e+30",
   "2e+30|2147483647|1|2e+30|5|2e+30|2e+30|2147483647|i|f|2e+30|1|2e+30|x|0#2e+30|2147483647|1|2e+30|5|2e+30|2e+30|2147483647|i|f|2e+30|1|2e+30|x|0#2e+30|2147483647|1|2e+30|5|2e+30|2e+30|2147483647|i|f|2e+30|1|2e+30|x|0#-1|-1|0|-1|2|-1|-1|-1|||-1|1|-1|x|0");
nrParameterRow("3e38", "3e38", "6e+38",
   "inf|2147483647|1|6e+38|5|6e+38|inf|2147483647|i|f|6e+38|1|inf|x|0#inf|2147483647|1|6e+38|5|6e+38|inf|2147483647|i|f|6e+38|1|inf|x|0#inf|2147483647|1|6e+38|5|6e+38|inf|2147483647|i|f|6e+38|1|inf|x|0#-1|-1|0|-1|2|-1|-1|-1|||-1|1|-1|x|0");
nrParameterRow("nan", "0", "nan",
   "nan|0|1|nan|3|nan|nan|0|i|f|nan|1|nan|x|0#nan|0|1|nan|3|nan|nan|0|i|f|nan|1|nan|x|0#nan|0|1|nan|3|nan|nan|0|i|f|nan|1|nan|x|0#0|0|0|0|1|0|0|0|||0|1|0|x|0");
nrParameterRow("inf", "0", "inf",
   "inf|2147483647|1|inf|3|inf|inf|2147483647|i|f|inf|1|inf|x|0#inf|2147483647|1|inf|3|inf|inf|2147483647|i|f|inf|1|inf|x|0#inf|2147483647|1|inf|3|inf|inf|2147483647|i|f|inf|1|inf|x|0#-1|-1|0|-1|2|-1|-1|-1|||-1|1|-1|x|0");
nrParameterRow("-1", "0", "-1",
   "-1|-1|1|-1|2|-1|-1|-1|i|f|-1|1|-1|x|0#-1|-1|1|-1|2|-1|-1|-1|i|f|-1|1|-1|x|0#-1|-1|1|-1|2|-1|-1|-1|i|f|-1|1|-1|x|0#-1|-1|1|-1|2|-1|-1|-1|i|f|-1|1|-1|x|0");
nrParameterRow("2147483647", "0", "2.14748e+09",
   "2.14748e+09|2147480064|1|2.14748e+09|11|2.14748e+09|2.14748e+09|2147480064|i|f|2.14748e+09|1|2.14748e+09|x|0#2.14748e+09|2147480064|1|2.14748e+09|11|2.14748e+09|2.14748e+09|2147480064|i|f|2.14748e+09|1|2.14748e+09|x|0#2.14748e+09|2147480064|1|2.14748e+09|11|2.14748e+09|2.14748e+09|2147480064|i|f|2.14748e+09|1|2.14748e+09|x|0#-2.14748e+09|-2147483648|0|-2147483648|11|-2147483648|-2.14748e+09|-2147483648|||-2147483648|1|-2.14748e+09|x|0");
checkEqual($nrParameterRows, 14, "every parameter row ran");

$nrCalc.delete();
testDone();
