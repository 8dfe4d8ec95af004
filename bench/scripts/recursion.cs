// Recursive calls: the naive Fibonacci number, about 2.7 million script calls.
function fib(%n) {
   if (%n < 2)
      return %n;
   return fib(%n - 1) + fib(%n - 2);
}

function main() {
   return fib(30);
}
