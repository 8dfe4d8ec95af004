// Text work as chat and list scripts do it: a line of 40 words taken apart with getWord
// and built again with SPC and @, 4,000 times.
function main() {
   %line = "w0";
   for (%i = 1; %i < 40; %i++)
      %line = %line SPC "w" @ %i;
   %total = 0;
   for (%pass = 0; %pass < 4000; %pass++) {
      %count = getWordCount(%line);
      %out = "";
      for (%i = 0; %i < %count; %i++) {
         %word = getWord(%line, %i);
         %total = (%total + strlen(%word)) % 100000;
         if (%i > 0)
            %out = %out SPC %word;
         else
            %out = %word;
      }
      %line = %out;
   }
   return %total + strlen(%line);
}
