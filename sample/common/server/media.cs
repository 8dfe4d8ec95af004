// The sample world's media: server side.
