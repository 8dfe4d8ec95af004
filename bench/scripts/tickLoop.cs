// A server's tick loop: 1,000 objects in a set, each tick reading and writing three of
// their fields; 3,000 ticks.
function main() {
   %set = new SimSet();
   for (%i = 0; %i < 1000; %i++) {
      %object = new ScriptObject() {
         position = %i % 500;
         speed = (%i % 7) + 1;
         hits = 0;
      };
      %set.add(%object);
   }
   for (%tick = 0; %tick < 3000; %tick++) {
      %count = %set.getCount();
      for (%i = 0; %i < %count; %i++) {
         %object = %set.getObject(%i);
         %object.position = (%object.position + %object.speed) % 1000;
         if (%object.position > 900)
            %object.hits = %object.hits + 1;
      }
   }
   %total = 0;
   for (%i = 0; %i < 1000; %i++) {
      %object = %set.getObject(0);
      %total = (%total + %object.hits * 3 + %object.position) % 100000;
      %object.delete();
   }
   %set.delete();
   return %total;
}
