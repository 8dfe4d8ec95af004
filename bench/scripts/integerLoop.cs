// An integer loop: additions and remainders on locals, ten million turns.
function main() {
   %sum = 0;
   for (%i = 0; %i < 10000000; %i++)
      %sum = (%sum + %i) % 997;
   return %sum;
}
