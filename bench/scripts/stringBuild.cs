// Building a long text one digit at a time: 40,000 appends.
function main() {
   %text = "";
   for (%i = 0; %i < 40000; %i++)
      %text = %text @ (%i % 10);
   return strlen(%text);
}
