// Functions: parameters, results, recursion, namespaces and redefinition.

function fnFib(%n) {
   if (%n < 2)
      return %n;
   return fnFib(%n - 1) + fnFib(%n - 2);
}
checkEqual(fnFib(15), "610", "fib");

function fnFactorial(%n) {
   return %n <= 1 ? 1 : %n * fnFactorial(%n - 1);
}
checkEqual(fnFactorial(6), "720", "factorial");

function fnParams(%a, %b, %c) {
   return "[" @ %a @ "|" @ %b @ "|" @ %c @ "]";
}
checkEqual(fnParams(1), "[1||]", "parameters without an argument are empty");
checkEqual(fnParams(1, 2, 3, 4, 5), "[1|2|3]", "surplus arguments are dropped");

// Locals belong to one call.
function fnLocal(%depth) {
   %mine = "d" @ %depth;
   if (%depth > 0)
      fnLocal(%depth - 1);
   return %mine;
}
checkEqual(fnLocal(3), "d3", "each call has its own locals");

function fnNoResult() {
   %x = 1;
}
checkEqual("<" @ fnNoResult() @ ">", "<>", "a function without return gives the empty text");

function FnSpace::twice(%v) {
   return %v * 2;
}
checkEqual(FnSpace::twice(21), "42", "a namespace function called by its full name");

function fnRedefined() {
   return "first";
}
checkEqual(fnRedefined(), "first", "before redefinition");
function fnRedefined() {
   return "second";
}
checkEqual(fnRedefined(), "second", "a later definition replaces the earlier one");

// A call in a function body made before its callee exists finds it once it does.
function fnCaller() {
   return fnLater();
}
testClearLog();
checkEqual(fnCaller(), "", "calling a function not yet defined");
check(testLogged("Unable to find function fnLater"), "the missing function is named");
function fnLater() {
   return "found";
}
checkEqual(fnCaller(), "found", "the same call after the definition");

// Numbers passed as arguments and given back as results print and read as their texts do,
// in every call of a recursion; a callee's changes to its parameter stay its own.
function fnNumbers(%n, %text) {
   %text = %text @ %n @ ",";
   if (%n <= 0)
      return %text;
   %r = fnNumbers(%n - 1, %text);
   %n = %n * 3;
   return %r @ (%n + 0) @ ":" @ (%n | 0) @ ":" @ %n @ ";";
}
checkEqual(fnNumbers(4, ""), "4,3,2,1,0,3:3:3;6:6:6;9:9:9;12:12:12;", "numbers down a recursion");

function fnEcho(%x) {
   return %x;
}
function fnViews(%x) {
   %y = fnEcho(%x);
   return %y @ "|" @ (%y + 0) @ "|" @ (%y | 0) @ "|" @ (fnEcho(%x) + 0) @ "|" @
      (fnEcho(%x) | 0) @ "|" @ (fnEcho(%x) @ "");
}
checkEqual(fnViews(16777217), "16777217|1.67772e+07|16777216|1.67772e+07|16777217|16777217",
   "a large integer through a call");
checkEqual(fnViews(-5), "-5|-5|-5|-5|-5|-5", "a negative integer through a call");
checkEqual(fnViews(-1 | 0), "-1|-1|-1|-1|-1|-1", "all bits through a call");
checkEqual(fnViews(2147483647 | 0), "2147483647|2.14748e+09|2147483647|2.14748e+09|2147483647|2147483647",
   "the largest integer through a call");
checkEqual(fnViews(12 @ 3), "123|123|123|123|123|123", "a number text built by concatenation");
checkEqual(fnViews(0.5 + 0.5), "1|1|1|1|1|1", "a whole float through a call");
checkEqual(fnViews(-0), "-0|0|0|0|0|-0", "negative zero through a call");
checkEqual(fnViews(1e6), "1e+06|1e+06|1000000|1e+06|1|1e+06", "a million through a call");

// Float arguments of a call of numbers bind as their texts would, on every run of the call:
// an integral value below a million as its integer, any other (negative zero, a million and
// beyond, fractions) as its "%g" text.
function fnFloatViews(%x) {
   return %x @ "|" @ (%x + 0) @ "|" @ (%x | 0) @ "|" @ strlen(%x);
}
function fnFloatArguments(%v) {
   %r = "";
   for (%i = 0; %i < 3; %i++)
      %r = %r @ fnFloatViews(%v * 1) @ ";";
   return %r;
}
function checkFloatArgument(%value, %views) {
   checkEqual(fnFloatArguments(%value), %views @ ";" @ %views @ ";" @ %views @ ";",
      "float argument " @ %value);
}
checkFloatArgument(3, "3|3|3|1");
checkFloatArgument(0, "0|0|0|1");
checkFloatArgument(-0, "-0|0|0|2");
checkFloatArgument(0.25, "0.25|0.25|0|4");
checkFloatArgument(-2.5, "-2.5|-2.5|-2|4");
checkFloatArgument(999999, "999999|999999|999999|6");
checkFloatArgument(-999999, "-999999|-999999|-999999|7");
checkFloatArgument(1000000, "1e+06|1e+06|1000000|5");
checkFloatArgument(-1e6, "-1e+06|-1e+06|-1000000|6");
checkFloatArgument(16777217, "1.67772e+07|1.67772e+07|16777200|11");

// Parameters are bound straight into the callee's variables; every way of reaching them by
// name sees the same ones.
function fnTwice(%a, %a) {
   return %a;
}
checkEqual(fnTwice(1, 2), "2", "a parameter named twice takes the later argument");
checkEqual(fnTwice(1), "1", "a parameter named twice with one argument");

function fnEvalParameter(%a, %b, %c) {
   eval("%a = %a @ \"x\";");
   %b = %b + 1;
   eval("%b = %b * 10;");
   return %a @ "|" @ %b @ "|" @ isDefined("%c") @ "|" @ %c;
}
checkEqual(fnEvalParameter("p", 4), "px|50|0|", "parameters changed by eval");
checkEqual(fnEvalParameter("q", 1, 7), "qx|20|1|7", "the same with every argument");

function fnParameterDepth(%n, %m) {
   if (%n > 0)
      %m = fnParameterDepth(%n - 1, %m @ %n);
   return %n @ ":" @ %m;
}
checkEqual(fnParameterDepth(3, ""), "3:2:1:0:321", "each call binds its own parameters");

testDone();
