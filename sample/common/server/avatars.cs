// The sample world's avatars: server side.
