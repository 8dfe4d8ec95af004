// The sample world's media: client side.
