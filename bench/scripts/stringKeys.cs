// Arrays with text keys: 5,000 named entries and a 100 by 100 grid written, then read
// back twenty times.
function main() {
   for (%i = 0; %i < 5000; %i++)
      $benchScore["player" @ %i] = %i % 50;
   for (%x = 0; %x < 100; %x++)
      for (%y = 0; %y < 100; %y++)
         $benchGrid[%x, %y] = (%x + %y) % 10;
   %sum = 0;
   for (%pass = 0; %pass < 20; %pass++) {
      for (%i = 0; %i < 5000; %i++)
         %sum = (%sum + $benchScore["player" @ %i]) % 100000;
      for (%x = 0; %x < 100; %x++)
         for (%y = 0; %y < 100; %y++)
            %sum = (%sum + $benchGrid[%x, %y]) % 100000;
   }
   return %sum;
}
