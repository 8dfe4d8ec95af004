// The sample world's ground: server side.
