// Array variables: 300,000 elements written, then read back five times.
function main() {
   for (%i = 0; %i < 300000; %i++)
      $benchArray[%i] = %i % 100;
   %sum = 0;
   for (%pass = 0; %pass < 5; %pass++) {
      for (%i = 0; %i < 300000; %i++)
         %sum = (%sum + $benchArray[%i]) % 100000;
   }
   return %sum;
}
