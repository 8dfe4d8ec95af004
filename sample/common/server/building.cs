// The sample world's building: server side.
