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

testDone();
