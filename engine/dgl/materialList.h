// Material list resources: the create function of ".dml" lists.
#pragma once

class ResourceInstance;
class Stream;

// A material list read from the stream; null when it is not one.
ResourceInstance* constructMaterialList(Stream& stream);
