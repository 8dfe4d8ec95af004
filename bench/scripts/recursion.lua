-- Recursive calls: the naive Fibonacci number, about 2.7 million calls.
local function fib(n)
   if n < 2 then
      return n
   end
   return fib(n - 1) + fib(n - 2)
end

function main()
   return fib(30)
end
