// Objects created, given a field, registered and deleted: 400,000 of them.
function main() {
   %total = 0;
   for (%i = 0; %i < 400000; %i++) {
      %object = new ScriptObject() {
         value = %i % 7;
      };
      %total = (%total + %object.value) % 100000;
      %object.delete();
   }
   return %total;
}
