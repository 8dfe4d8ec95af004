-- Building a long text one digit at a time: 40,000 appends.
function main()
   local text = ""
   for i = 0, 40000 - 1 do
      text = text .. (i % 10)
   end
   return #text
end
