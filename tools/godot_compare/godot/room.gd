extends Spatial
# Builds one of our scene files in Godot 3.2 for the one-room comparison (run.sh), then times frames.
# It reads the part of our scene format a room uses: objects with position, rotation (degrees, applied
# Z, then X, then Y, as ours and Godot's own Euler angles are), scale and children; components Camera,
# Light (the sun and point lamps), MeshRenderer with the "box" mesh, and StaticBatch. As our StaticBatch
# does, the boxes below a StaticBatch are merged into one mesh per material with their colour in the
# vertices and texture coordinates from the world position (tiling is repeats per metre).
#
# Arguments after the engine's own (key=value): scene_file=PATH content_dir=PATH frames=N warmup=N
# shadows=0|1 shadow_distance=M screenshot=PATH. The quality level's project settings (render size,
# MSAA, shadow map size and filter) come from the override.cfg that run.sh writes.

var args = {"frames": "300", "warmup": "60", "shadows": "1", "shadow_distance": "12", "screenshot": ""}
var times = []
var frame_count = 0
var last_usec = 0
var materials = {}
var textures = {}
var failed = false


func _ready():
	for a in OS.get_cmdline_args():
		var eq = a.find("=")
		if eq > 0:
			args[a.substr(0, eq)] = a.substr(eq + 1, a.length() - eq - 1)
	if not args.has("scene_file") or not args.has("content_dir"):
		return fail("needs scene_file=PATH and content_dir=PATH")
	var file = File.new()
	if file.open(args["scene_file"], File.READ) != OK:
		return fail("cannot open the scene file " + args["scene_file"])
	var parsed = JSON.parse(file.get_as_text())
	file.close()
	if parsed.error != OK:
		return fail("%s: line %d: %s" % [args["scene_file"], parsed.error_line, parsed.error_string])
	if typeof(parsed.result) != TYPE_DICTIONARY or not parsed.result.has("objects"):
		return fail(args["scene_file"] + ": no \"objects\" list")
	var environment = Environment.new()
	environment.background_mode = Environment.BG_COLOR
	environment.ambient_light_sky_contribution = 0.0
	environment.tonemap_mode = Environment.TONE_MAPPER_LINEAR
	var world_environment = WorldEnvironment.new()
	world_environment.environment = environment
	add_child(world_environment)
	for entry in parsed.result["objects"]:
		if not build(entry, Transform.IDENTITY, null, environment, "/objects"):
			return
	last_usec = OS.get_ticks_usec()


func fail(message):
	printerr("room.gd: " + message)
	failed = true
	get_tree().quit(1)


func vec3(value, fallback):
	if typeof(value) == TYPE_ARRAY and value.size() == 3:
		return Vector3(value[0], value[1], value[2])
	if typeof(value) == TYPE_REAL or typeof(value) == TYPE_INT:
		return Vector3(value, value, value)
	return fallback


func color(value, fallback):
	if typeof(value) == TYPE_ARRAY and value.size() >= 3:
		return Color(value[0], value[1], value[2], value[3] if value.size() > 3 else 1.0)
	return fallback


# The object's world transform, then its components, then its children.
func build(entry, parent, batch, environment, where):
	var degrees = vec3(entry.get("rotation"), Vector3.ZERO)
	var basis = Basis(Vector3(deg2rad(degrees.x), deg2rad(degrees.y), deg2rad(degrees.z)))
	var size = vec3(entry.get("scale"), Vector3.ONE)
	var local = Transform(basis.x * size.x, basis.y * size.y, basis.z * size.z,
			vec3(entry.get("position"), Vector3.ZERO))
	var world = parent * local
	var own_batch = batch
	for component in entry.get("components", []):
		if component.get("type") == "StaticBatch":
			own_batch = {}
	for component in entry.get("components", []):
		var fields = component.get("fields", {})
		match component.get("type"):
			"Camera":
				var camera = Camera.new()
				camera.transform = world.orthonormalized()
				camera.fov = fields.get("fieldOfView", 60.0)
				camera.near = fields.get("nearClipPlane", 0.1)
				camera.far = fields.get("farClipPlane", 500.0)
				environment.background_color = color(fields.get("backgroundColor"), Color(0.2, 0.2, 0.2))
				add_child(camera)
				camera.make_current()
			"Light":
				add_light(fields, world, environment)
			"MeshRenderer":
				if fields.get("mesh", "box") != "box":
					fail("%s/%s: only the \"box\" mesh is built here, not \"%s\"" % [where, entry.get("name"),
							fields.get("mesh")])
					return false
				if own_batch != null:
					add_to_batch(own_batch, fields, world)
				else:
					add_box_instance(fields, world)
			"StaticBatch", "AudioListener":
				pass
			_:
				fail("%s/%s: no %s here" % [where, entry.get("name"), component.get("type")])
				return false
	var i = 0
	for child in entry.get("children", []):
		if not build(child, world, own_batch, environment, "%s/%s/children/%d" % [where, entry.get("name"), i]):
			return false
		i += 1
	if own_batch != null and batch == null:
		for key in own_batch:
			var part = own_batch[key]
			part["surface"].generate_tangents()
			var instance = MeshInstance.new()
			instance.mesh = part["surface"].commit()
			instance.material_override = material(part["fields"], true)
			if not part["fields"].get("castShadows", true):
				instance.cast_shadow = GeometryInstance.SHADOW_CASTING_SETTING_OFF
			add_child(instance)
	return true


func add_light(fields, world, environment):
	var kind = fields.get("type", "Directional")
	var light
	if kind == "Directional":
		light = DirectionalLight.new()
		light.directional_shadow_mode = DirectionalLight.SHADOW_ORTHOGONAL
		light.directional_shadow_max_distance = float(args["shadow_distance"])
		light.shadow_enabled = fields.get("shadows", true) and args["shadows"] == "1"
		# Ours darkens shadowed parts to (1 - strength) of the sun's light; Godot's shadow colour is sRGB.
		var keep = 1.0 - fields.get("shadowStrength", 0.8)
		var srgb = 1.055 * pow(keep, 1.0 / 2.4) - 0.055
		light.shadow_color = Color(srgb, srgb, srgb)
		environment.ambient_light_color = color(fields.get("ambientColor"), Color(0.35, 0.36, 0.4))
	elif kind == "Point":
		light = OmniLight.new()
		light.omni_range = fields.get("range", 6.0)
		# Ours falls off as the square of the distance, faded to nothing at the range; near enough.
		light.omni_attenuation = 4.5
		light.shadow_enabled = false
	else:
		fail("no %s lights here" % kind)
		return
	light.transform = world.orthonormalized()
	light.light_color = color(fields.get("color"), Color(1, 0.96, 0.9))
	light.light_energy = fields.get("intensity", 1.0)
	light.light_specular = 0.0
	add_child(light)


func texture(path, srgb):
	var key = path + ("" if srgb else "#linear")
	if textures.has(key):
		return textures[key]
	var image = Image.new()
	if image.load(args["content_dir"] + "/" + path) != OK:
		fail("cannot read the texture " + path)
		return null
	var made = ImageTexture.new()
	var flags = Texture.FLAG_MIPMAPS | Texture.FLAG_REPEAT | Texture.FLAG_FILTER
	if srgb:
		flags |= Texture.FLAG_CONVERT_TO_LINEAR
	made.create_from_image(image, flags)
	textures[key] = made
	return made


# Lambert light and no specular, as ours; the colour in the vertices (batched) or the material.
func material(fields, vertex_colors):
	var key = [fields.get("texture", ""), fields.get("normalMap", ""), vertex_colors,
			fields.get("color") if not vertex_colors else null]
	var material_key = JSON.print(key)
	if materials.has(material_key):
		return materials[material_key]
	var made = SpatialMaterial.new()
	made.params_diffuse_mode = SpatialMaterial.DIFFUSE_LAMBERT
	made.params_specular_mode = SpatialMaterial.SPECULAR_DISABLED
	made.metallic_specular = 0.0
	made.roughness = 1.0
	if vertex_colors:
		made.vertex_color_use_as_albedo = true
		made.vertex_color_is_srgb = true
	else:
		made.albedo_color = color(fields.get("color"), Color(1, 1, 1))
	if fields.get("texture", "") != "":
		made.albedo_texture = texture(fields["texture"], true)
	if fields.get("normalMap", "") != "":
		made.normal_enabled = true
		made.normal_texture = texture(fields["normalMap"], false)
	materials[material_key] = made
	return made


# Texture coordinates from a world position along the normal's main axis, in metres (ours' WorldUv).
func world_uv(p, n):
	var a = n.abs()
	if a.x >= a.y and a.x >= a.z:
		return Vector2(-p.z if n.x > 0 else p.z, p.y)
	if a.y >= a.z:
		return Vector2(p.x, -p.z if n.y > 0 else p.z)
	return Vector2(p.x if n.z > 0 else -p.x, p.y)


# The six faces of a unit box through `world` into a SurfaceTool. Godot's front faces wind clockwise.
func add_box_faces(surface, world, tint, tiling, world_uvs):
	var normal_basis = world.basis.inverse().transposed()
	for axis in range(3):
		for side in [-1.0, 1.0]:
			var n = Vector3.ZERO
			n[axis] = side
			var u = Vector3.ZERO
			u[(axis + 1) % 3] = 1.0
			var v = n.cross(u)
			var corners = [n - u - v, n + u - v, n + u + v, n - u + v]
			var face_uvs = [Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)]
			var normal = (normal_basis * n).normalized()
			for k in [0, 2, 1, 0, 3, 2]:
				var p = world * (corners[k] * 0.5)
				var uv = world_uv(p, normal) * tiling if world_uvs else face_uvs[k] * tiling
				surface.add_color(tint)
				surface.add_normal(normal)
				surface.add_uv(uv)
				surface.add_vertex(p)


func add_to_batch(batch, fields, world):
	var tiling = fields.get("tiling", [1, 1])
	var key = JSON.print([fields.get("texture", ""), fields.get("normalMap", ""), fields.get("castShadows", true),
			tiling])
	if not batch.has(key):
		var surface = SurfaceTool.new()
		surface.begin(Mesh.PRIMITIVE_TRIANGLES)
		batch[key] = {"surface": surface, "fields": fields}
	var tint = color(fields.get("color"), Color(1, 1, 1))
	add_box_faces(batch[key]["surface"], world, Color(tint.r, tint.g, tint.b, 1.0), Vector2(tiling[0], tiling[1]), true)


func add_box_instance(fields, world):
	var tiling = fields.get("tiling", [1, 1])
	var surface = SurfaceTool.new()
	surface.begin(Mesh.PRIMITIVE_TRIANGLES)
	add_box_faces(surface, Transform.IDENTITY, Color(1, 1, 1), Vector2(tiling[0], tiling[1]), false)
	surface.generate_tangents()
	var instance = MeshInstance.new()
	instance.mesh = surface.commit()
	instance.transform = world
	instance.material_override = material(fields, false)
	add_child(instance)


func _process(_delta):
	if failed:
		return
	var now = OS.get_ticks_usec()
	frame_count += 1
	var warmup = int(args["warmup"])
	var frames = int(args["frames"])
	if frame_count > warmup:
		times.append((now - last_usec) / 1000.0)
	last_usec = now
	if times.size() >= frames:
		set_process(false)
		finish()


func finish():
	times.sort()
	var size = get_viewport().size
	print("godot median_ms=%.3f frames=%d view=%dx%d" % [times[times.size() / 2], times.size(), size.x, size.y])
	if args["screenshot"] != "":
		var image = get_viewport().get_texture().get_data()
		image.flip_y()
		if image.save_png(args["screenshot"]) != OK:
			printerr("room.gd: cannot write " + args["screenshot"])
	get_tree().quit(0)
